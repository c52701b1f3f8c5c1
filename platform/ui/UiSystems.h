#pragma once
// The late-phase systems of the widgets, one set per engine, run after LateUpdate in this order:
//   1. layout: content size fitters (deepest first), then layout groups place their children
//      (outermost first), so a group sees its children's final sizes;
//   2. scroll rects keep their content inside the viewport and report position changes that
//      came from content growing or shrinking;
//   3. tweens, in the order they were started;
//   4. animators, in the order they were enabled.
// Install is idempotent per engine; widgets install the systems of the current engine themselves
// when they are first enabled, so screens need no set-up step. The systems live as long as the
// engine's late-system entry, so a new engine at a recycled address gets a fresh set.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/UiComponentList.h"

namespace Platform {

class Engine;
class LayoutGroup;
class ContentSizeFitter;
class ScrollRect;
class Animator;
struct TweenState;

class UiSystems {
 public:
  static UiSystems& Install(Engine& engine);
  // The systems of the current engine (installed if needed), or null when no engine exists.
  static std::shared_ptr<UiSystems> Current();

  // Layout members are found by walking the scenes, in tree order, whenever one was enabled or
  // disabled since the last walk; the walk is the only layout work that allocates.
  void AddLayout(LayoutGroup*) { layoutDirty_ = true; }
  void RemoveLayout(LayoutGroup*) { layoutDirty_ = true; }
  void AddFitter(ContentSizeFitter*) { layoutDirty_ = true; }
  void RemoveFitter(ContentSizeFitter*) { layoutDirty_ = true; }
  void AddScroll(ScrollRect* s) { scrolls_.Add(s); }
  void RemoveScroll(ScrollRect* s) { scrolls_.Remove(s); }
  void AddAnimator(Animator* a) { animators_.Add(a); }
  void RemoveAnimator(Animator* a) { animators_.Remove(a); }
  void AddTween(std::shared_ptr<TweenState> t);
  std::size_t RunningTweenCount() const { return tweens_.size(); }

  // Runs the layout pass now (tests, and code that reads positions right after adding children).
  void RunLayout();
  // The whole late pass.
  void Run();

  explicit UiSystems(Engine& engine) : engine_(engine) {}

 private:
  void SortLayout();
  void RunTweens();

  Engine& engine_;
  bool layoutDirty_ = true;
  std::vector<LayoutGroup*> orderedGroups_;
  std::vector<ContentSizeFitter*> orderedFitters_;
  UiComponentList<ScrollRect> scrolls_;
  UiComponentList<Animator> animators_;
  std::vector<std::shared_ptr<TweenState>> tweens_;
};

}  // namespace Platform
