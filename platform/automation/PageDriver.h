#pragma once
// The automation driver of an app that is itself a page (the browser build): the page's
// JavaScript calls `corvel.automation(command)` with a command of the protocol (an object or its
// JSON text) and gets a promise of the same answer `corvel --automation` writes. The page keeps
// running its frames on requestAnimationFrame with the real clock; a command that needs frames
// (step, until, tap, press, drag) is answered after the page's own frames have run it, and
// commands sent before an answer wait their turn, in order.
//
// The driver is made with the first command, with the operations `configure` adds, so a page
// nobody drives keeps no log lines or frame times. Natively there is no page: Offer does
// nothing and RunFrame is false (the native driver reads stdin, see Driver::Run).
#include <functional>

#include "platform/automation/Driver.h"
#include "platform/core/Engine.h"

namespace Platform::PageDriver {

// Makes `corvel.automation` callable from the page for this engine (before its loop starts).
void Offer(Engine& engine, std::function<void(Driver&)> configure);
// Runs one frame through the driver once one is made, advancing its waiting command; false when
// there is none, and the loop runs the frame itself.
bool RunFrame();

}  // namespace Platform::PageDriver
