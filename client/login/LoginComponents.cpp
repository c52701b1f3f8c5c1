/*
 * Binds component classes to the string names by which the registry knows them. The strings are
 * plain data, not derived from the classes: renaming a class leaves its string as it was, and
 * changing a string cuts off whatever still asks for the old one.
 */
#include "client/login/LoginComponents.h"

#include "client/login/ExternalLink.h"
#include "client/login/GameManager.h"
#include "client/login/LoginInitializer.h"
#include "client/login/LoginPresenterContext.h"
#include "client/login/LoginPresenterInitializer.h"
#include "client/login/PreparationInitializer.h"

namespace Corvel {

void RegisterLoginComponents(Platform::ComponentRegistry& registry) {
  registry.Register<Application::LoginInitializer>("LoginInitializer");
  registry.Register<Application::Context::LoginPresenterContext>("LoginPresenterContext");
  registry.Register<Presentation::Presenter::Login::LoginPresenterInitializer>(
      "LoginPresenterInitializer");
  registry.Register<Application::PreparationInitializer>("PreparationInitializer");
  registry.RegisterPlain<Application::Manager::GameManager>("GameManager");
  registry.Register<Application::ExternalLink>("ExternalLink");
}

}  // namespace Corvel
