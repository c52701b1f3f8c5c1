#pragma once
// The one place that knows the widget classes of platform/ui and how each is drawn: an Image as
// its sprite (or a rectangle of its colour) cut by its fill amount, a RawImage as its texture (both
// with rounded corners, border and glow when they have them), a text widget as laid-out rich text,
// an input field as its text with the input method's composition. The walk over objects, clipping
// and letterboxing stay in SceneDrawer.
//
// What a component is to the drawing (which widget, whether it fades or clips its subtree) depends
// on its class alone, so it is found once per class (KindOf) rather than by a chain of casts for
// every component of every frame.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace Platform {

class SceneDrawer;

class WidgetPainter {
 public:
  struct Kind {
    enum class Widget : std::uint8_t { None, Image, RawImage, Label };
    Widget widget = Widget::None;
    bool alphaGroup = false;  // an AlphaGroup: fades its object's subtree
    bool button = false;      // a Button: fades its subtree while not interactable
    bool clipper = false;     // a ChildClipper (it may clip its object's children)
    bool lifter = false;      // a LayerLifter (it may lift its object's subtree above all)
    bool arranger = false;    // a LayoutGroup (it knows where its object's children stand)
  };
  // The kind of `component`'s class (the first call for a class works it out).
  static Kind KindOf(const Component& component);

  // Draws `component`, of kind `kind`, if it is a widget that draws; `scale` is the object's
  // accumulated scale (text is rasterised at its shown size); `alpha` multiplies the widget's own.
  static void Paint(SceneDrawer& drawer, Component* component, const Kind& kind, const Rect& world,
                    float scale, float alpha);
  // The alpha an object's own alpha groups, and a button that is not interactable, apply to it
  // and its subtree (1 when it has none); the walk multiplies these down the tree.
  static float OwnAlpha(const GameObject* object);
};

}  // namespace Platform
