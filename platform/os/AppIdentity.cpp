/*
 * Reads and writes both names straight through the settings and keeps no copy, so a change shows
 * in the next read; defaults apply when Find gives nothing.
 */
#include "platform/os/AppIdentity.h"

#include "platform/core/Settings.h"

namespace Platform {

std::string AppIdentity::CompanyName() {
  return Settings::Find("company_name").value_or(DefaultCompanyName);
}

std::string AppIdentity::ProductName() {
  return Settings::Find("product_name").value_or(DefaultProductName);
}

void AppIdentity::SetCompanyName(std::string name) {
  Settings::Set("company_name", std::move(name));
}

void AppIdentity::SetProductName(std::string name) {
  Settings::Set("product_name", std::move(name));
}

}  // namespace Platform
