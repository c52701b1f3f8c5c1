/*
 * Keeps one set of widget systems per engine and runs it as a late system of that engine. Widgets
 * reach their set through Current, which installs it on first use, and Run then passes each frame
 * through layout, scrolling, tweens and animators. Layout order is cached and rebuilt only after
 * layoutDirty_ was set.
 */
#include "platform/ui/UiSystems.h"

#include <utility>

#include "platform/core/Engine.h"
#include "platform/ui/Animator.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Tween.h"

namespace Platform {
namespace {

// Engines and their systems. The weak entry expires when the engine drops its late systems (at
// its destruction), so a later engine allocated at the same address is not mistaken for it.
std::vector<std::pair<Engine*, std::weak_ptr<UiSystems>>>& Installed() {
  static std::vector<std::pair<Engine*, std::weak_ptr<UiSystems>>> list;
  return list;
}

std::shared_ptr<UiSystems> Find(Engine* engine) {
  auto& list = Installed();
  std::erase_if(list, [](const auto& e) { return e.second.expired(); });
  for (auto& [e, weak] : list) {
    if (e == engine) return weak.lock();
  }
  return nullptr;
}

}  // namespace

UiSystems& UiSystems::Install(Engine& engine) {
  if (auto existing = Find(&engine)) return *existing;
  auto systems = std::make_shared<UiSystems>(engine);
  // The lambda holds the owning reference while Installed keeps a weak one, so the set lives as
  // long as the engine keeps this entry.
  engine.AddLateSystem([systems] { systems->Run(); });
  Installed().emplace_back(&engine, systems);
  return *systems;
}

std::shared_ptr<UiSystems> UiSystems::Current() {
  Engine* engine = Engine::Current();
  if (!engine) return nullptr;
  if (auto existing = Find(engine)) return existing;
  Install(*engine);
  // Looked up again because Install returns a plain reference and callers need shared ownership.
  return Find(engine);
}

void UiSystems::AddTween(std::shared_ptr<TweenState> t) {
  tweens_.push_back(std::move(t));
}

void UiSystems::SortLayout() {
  orderedGroups_.clear();
  orderedFitters_.clear();
  engine_.VisitAll([this](GameObject* o) {
    for (std::size_t i = 0; i < o->ComponentCount(); ++i) {
      Component* c = o->ComponentAt(i);
      if (c->IsDestroying() || !c->IsActiveAndEnabled()) continue;
      if (auto* g = dynamic_cast<LayoutGroup*>(c)) orderedGroups_.push_back(g);
      if (auto* f = dynamic_cast<ContentSizeFitter*>(c)) orderedFitters_.push_back(f);
    }
  });
  layoutDirty_ = false;
}

void UiSystems::RunLayout() {
  if (layoutDirty_) SortLayout();
  // The list has parents before children, so walking it backwards fits inner objects before the
  // outer ones that depend on their size. The test-then-decrement form also copes with an empty
  // list and an unsigned index.
  for (std::size_t i = orderedFitters_.size(); i-- > 0;) orderedFitters_[i]->Fit();
  for (LayoutGroup* g : orderedGroups_) g->Refresh();
}

void UiSystems::RunTweens() {
  const std::int64_t now = engine_.TimeMicros();
  const std::size_t count = tweens_.size();
  // The count is taken beforehand, so a tween added during a step waits for the next frame.
  // Indexing stays valid if that addition reallocates the vector.
  for (std::size_t i = 0; i < count && i < tweens_.size(); ++i) Tween::Step(*tweens_[i], now);
  std::erase_if(tweens_, [](const std::shared_ptr<TweenState>& t) { return t->done; });
}

void UiSystems::Run() {
  RunLayout();
  const double dt = engine_.DeltaTime();
  scrolls_.ForEach([dt](ScrollRect* s) { s->LateStep(dt); });
  RunTweens();
  const std::int64_t now = engine_.TimeMicros();
  animators_.ForEach([now](Animator* a) { a->LateStep(now); });
}

}  // namespace Platform
