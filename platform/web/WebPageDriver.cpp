// PageDriver in the browser. `corvel.automation` queues each command in the page and hands the
// first to corvel_automation_command; its answer comes back through the page's
// corvelAutomationAnswer, at once or from a later frame (RunFrame), and only then does the next
// command go in. The next command is started from a microtask, never from inside the call that
// answered the last one, so the driver is never entered twice.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/automation/PageDriver.h"

namespace Platform::PageDriver {

namespace {

struct PageState {
  Engine* engine = nullptr;
  std::function<void(Driver&)> configure;
  std::unique_ptr<Driver> driver;
};

PageState& State() {
  static PageState state;
  return state;
}

void Answer(const std::string& answer) {
  EM_ASM({ Module["corvelAutomationAnswer"](UTF8ToString($0)); }, answer.c_str());
  PageState& s = State();
  if (s.driver && s.driver->QuitRequested() && !s.engine->IsQuitting()) s.engine->SendQuit();
}

}  // namespace

void Offer(Engine& engine, std::function<void(Driver&)> configure) {
  State().engine = &engine;
  State().configure = std::move(configure);
  // clang-format off
  EM_ASM({
    var queue = [];
    var current = null;
    function next() {
      if (current || queue.length === 0) return;
      current = queue.shift();
      var size = lengthBytesUTF8(current.line) + 1;
      var bytes = _malloc(size);
      stringToUTF8(current.line, bytes, size);
      Module["_corvel_automation_command"](bytes);
    }
    Module["corvelAutomationAnswer"] = function(text) {
      var done = current;
      current = null;
      done.resolve(JSON.parse(text));
      Promise.resolve().then(next);
    };
    window["corvel"] = window["corvel"] || {};
    window["corvel"]["automation"] = function(command) {
      return new Promise(function(resolve) {
        var line = typeof command === "string" ? command : JSON.stringify(command);
        queue.push({line: line, resolve: resolve});
        Promise.resolve().then(next);
      });
    };
  });
  // clang-format on
}

bool RunFrame() {
  PageState& s = State();
  if (!s.driver) return false;
  if (std::optional<std::string> answer = s.driver->Frame()) Answer(*answer);
  return true;
}

}  // namespace Platform::PageDriver

// One command line from the page (the buffer is the page's copy, freed here).
extern "C" EMSCRIPTEN_KEEPALIVE void corvel_automation_command(char* bytes) {
  std::string line(bytes);
  std::free(bytes);
  Platform::PageDriver::PageState& s = Platform::PageDriver::State();
  if (s.engine->IsQuitting()) {
    // The page runs no more frames: a command that waited for them would never be answered.
    Platform::PageDriver::Answer(
        R"({"ok":false,"error":"the app has quit; reload the page to start it again"})");
    return;
  }
  if (!s.driver) {
    s.driver = std::make_unique<Platform::Driver>(*s.engine);
    if (s.configure) s.configure(*s.driver);
  }
  if (std::optional<std::string> answer = s.driver->Begin(line)) {
    Platform::PageDriver::Answer(*answer);
  }
}
