#pragma once
// The app's configured identity: the company and product names that name its files. They live in
// the settings ("company_name", "product_name") so that start-up, tests and the automation driver
// all see one value; unset means the defaults below.
#include <string>

namespace Platform {

class AppIdentity {
 public:
  static constexpr const char* DefaultCompanyName = "Corvel";
  static constexpr const char* DefaultProductName = "Corvel";

  static std::string CompanyName();
  static std::string ProductName();
  static void SetCompanyName(std::string name);
  static void SetProductName(std::string name);
};

}  // namespace Platform
