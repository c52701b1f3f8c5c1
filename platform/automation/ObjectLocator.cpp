/*
 * Resolves the object a command names, by scene path, by component reference or by visible text.
 * Find takes the first of those keys that is present and hands its value to the matching lookup.
 * Paths are walked segment by segment, references go through the engine's component registry to a
 * live component and its field, and labels are matched against every usable object. A lookup that
 * finds nothing returns a Result with an error text, whereas a command that is itself malformed
 * throws.
 */
#include "platform/automation/ObjectLocator.h"

#include <cctype>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace Platform {
namespace {

// The name is a view into the caller's path or ref text, so a Segment must not outlive that
// string.
struct Segment {
  std::string_view name;
  std::optional<std::size_t> index;
};

// "Name[2]" -> {"Name", 2}; anything else is a plain name.
Segment ParseSegment(std::string_view text) {
  // Four characters is the shortest indexed form, as in "A[0]".
  if (text.size() >= 4 && text.back() == ']') {
    std::size_t open = text.rfind('[');
    if (open != std::string_view::npos && open > 0 && open + 2 < text.size()) {
      std::string_view digits = text.substr(open + 1, text.size() - open - 2);
      // For "Name[2]" the bracket is at 4 and the length is 7, so one character, "2", is left.
      // Fewer than nine digits keeps std::stoul within range; a longer number makes the whole text
      // a plain name.
      bool numeric = !digits.empty() && digits.size() < 9;
      for (char c : digits) numeric = numeric && std::isdigit(static_cast<unsigned char>(c));
      if (numeric) return {text.substr(0, open), std::stoul(std::string(digits))};
    }
  }
  return {text, std::nullopt};
}

// Among `count` siblings, the one the segment names: the index-th live one of that name, or
// (without an index) the first live one, else the first being destroyed (as FindChild does).
template <class At>
GameObject* Pick(std::size_t count, At at, const Segment& seg) {
  GameObject* dying = nullptr;
  std::size_t seen = 0;
  for (std::size_t i = 0; i < count; ++i) {
    GameObject* o = at(i);
    if (o->Name() != seg.name) continue;
    if (o->IsDestroying()) {
      if (!dying) dying = o;
      continue;
    }
    // Only live objects of that name are counted. Among A, B, a dying A and another A, "A[1]" is
    // the last one.
    if (seen++ == seg.index.value_or(0)) return o;
  }
  // An explicit index never falls back to a dying object, since the count covers live ones only.
  return seg.index ? nullptr : dying;
}

GameObject* FindIn(const Scene& scene, std::string_view rest) {
  GameObject* o = nullptr;
  bool root = true;
  while (!rest.empty()) {
    std::size_t slash = rest.find('/');
    std::string_view head = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    // Empty and "." segments are skipped, so "Canvas//./Ok" equals "Canvas/Ok". If nothing else is
    // left, the result is null.
    if (head.empty() || head == ".") continue;
    Segment seg = ParseSegment(head);
    if (root) {
      o = Pick(
          scene.RootCount(), [&](std::size_t i) { return scene.Root(i); }, seg);
      root = false;
    } else {
      o = Pick(
          o->ChildCount(), [&](std::size_t i) { return o->Child(i); }, seg);
    }
    if (!o) return nullptr;
  }
  return o;
}

bool Shows(GameObject* o, const std::string& text) {
  Label* label = o->GetComponent<Label>();
  // The whole text must match exactly, and a disabled label does not count.
  return label && label->Enabled() && label->PlainText() == text;
}

// A text widget on the object or an active one below it shows the text.
bool ShowsBelow(GameObject* o, const std::string& text) {
  if (Shows(o, text)) return true;
  for (std::size_t i = 0; i < o->ChildCount(); ++i) {
    GameObject* c = o->Child(i);
    // Testing each child's own flag is enough, because the recursion only descends through
    // children that passed; the caller answers for the starting object.
    if (c->ActiveSelf() && !c->IsDestroying() && ShowsBelow(c, text)) return true;
  }
  return false;
}

bool HasButtonBelow(GameObject* o) {
  if (o->GetComponent<Button>()) return true;
  for (std::size_t i = 0; i < o->ChildCount(); ++i) {
    // Inactive buttons count as well, so a subtree does not become a caption just because its
    // button is switched off.
    if (HasButtonBelow(o->Child(i))) return true;
  }
  return false;
}

// The button's accessible name given by a caption beside it: an option object holds the button
// and, as a sibling drawn over it, the text that names it (the confirm dialog's options). A
// sibling counts when it holds no button itself and its centre lies on the button.
bool CaptionedBy(GameObject* button, const std::string& text) {
  GameObject* option = button->Parent();
  if (!option) return false;
  const Rect area = button->WorldRect();
  for (std::size_t i = 0; i < option->ChildCount(); ++i) {
    GameObject* c = option->Child(i);
    if (c == button || !c->ActiveSelf() || c->IsDestroying() || HasButtonBelow(c)) continue;
    const Vec2 centre = c->WorldRect().Center();
    // The edges are inclusive: for a button at x 100 with width 200, a centre at x 300 still
    // counts and one at 301 does not.
    if (centre.x < area.x || centre.x > area.x + area.w || centre.y < area.y ||
        centre.y > area.y + area.h) {
      continue;
    }
    if (ShowsBelow(c, text)) return true;
  }
  return false;
}

bool Usable(GameObject* o) {
  if (!o->ActiveInHierarchy()) return false;
  // Ancestors are checked too, because an object under a parent being destroyed is about to go
  // with it.
  for (GameObject* p = o; p; p = p->Parent()) {
    if (p->IsDestroying()) return false;
  }
  return true;
}

}  // namespace

ObjectLocator::Result ObjectLocator::Find(const nlohmann::json& cmd, Use use) const {
  // The order sets precedence: a command with both "path" and "label" is looked up by path. The
  // three keys differ in their first letter, which the code below uses to tell them apart.
  for (const char* key : {"path", "ref", "label"}) {
    auto it = cmd.find(key);
    if (it == cmd.end()) continue;
    if (!it->is_string()) {
      throw std::invalid_argument(std::string("\"") + key + "\" must be a string");
    }
    const std::string value = it->get<std::string>();
    if (key[0] == 'p') {
      Result r;
      r.address = value;
      // Lets the caller tell a path that leads nowhere from a failed ref or label, as "get" does.
      r.byPath = true;
      r.object = FindPath(value);
      if (!r.object) r.error = "no object at " + value;
      return r;
    }
    return key[0] == 'r' ? FindRef(value) : FindLabel(value, use);
  }
  throw std::invalid_argument("name the object with \"path\", \"ref\" or \"label\"");
}

GameObject* ObjectLocator::FindPath(std::string_view path) const {
  std::size_t slash = path.find('/');
  // A bare scene name has no object part and finds nothing.
  if (slash == std::string_view::npos) return nullptr;
  std::string_view sceneName = path.substr(0, slash);
  std::string_view rest = path.substr(slash + 1);
  // "/Canvas" therefore looks in the persistent scene, the same as "DontDestroyOnLoad/Canvas".
  if (sceneName.empty() || sceneName == "DontDestroyOnLoad") {
    return FindIn(engine_.PersistentScene(), rest);
  }
  // The most recently loaded scene of that name first, as Engine::FindObject does.
  std::vector<Scene*> scenes = engine_.Scenes();
  for (auto it = scenes.rbegin(); it != scenes.rend(); ++it) {
    if ((*it)->IsLoaded() && (*it)->Name() == sceneName) {
      // If the newest scene of that name lacks the object, the search goes on to older ones.
      if (GameObject* o = FindIn(**it, rest)) return o;
    }
  }
  return nullptr;
}

// Accepts "Type", "Type.field" and "Type.field[i]", and each step that fails has its own message
// so that the test's author can see which part is wrong.
ObjectLocator::Result ObjectLocator::FindRef(const std::string& ref) const {
  Result r;
  r.address = "ref " + ref;
  const std::size_t dot = ref.find('.');
  const std::string type = ref.substr(0, dot);
  const ComponentRegistry::Entry* entry = engine_.Registry().Find(type);
  if (!entry || !entry->isInstance) {
    r.error = "ref " + ref + ": no component type '" + type + "' is registered";
    return r;
  }
  Component* host = nullptr;
  engine_.VisitAll([&](GameObject* o) {
    // The visit covers all objects, so the !host test is what makes the first live match the one
    // that is kept.
    for (std::size_t i = 0; i < o->ComponentCount() && !host; ++i) {
      Component* c = o->ComponentAt(i);
      if (c->IsAlive() && !c->IsDestroying() && entry->isInstance(*c)) host = c;
    }
  });
  if (!host) {
    r.error = "ref " + ref + ": no live component of type '" + type + "'";
    return r;
  }
  if (dot == std::string::npos) {
    r.object = host->Owner();
    return r;
  }
  Segment seg = ParseSegment(std::string_view(ref).substr(dot + 1));
  const std::string field(seg.name);
  const FieldInfo* info = entry->FindField(field);
  if (!info) {
    std::string known;
    for (const FieldInfo& f : entry->fields) {
      // Only fields that can lead to an object are listed as suggestions.
      if (f.targets) known += (known.empty() ? "" : ", ") + f.name;
    }
    r.error = "ref " + ref + ": " + type + " has no field '" + field +
              "' (its reference fields: " + (known.empty() ? std::string("none") : known) + ")";
    return r;
  }
  if (!info->targets) {
    r.error = "ref " + ref + ": field '" + field + "' of " + type + " does not refer to an object";
    return r;
  }
  std::vector<GameObject*> targets = info->targets(*host);
  if (info->isList && !seg.index) {
    r.error = "ref " + ref + ": " + type + "." + field + " is a list of " +
              std::to_string(targets.size()) + "; name an element, as in " + type + "." + field +
              "[0]";
    return r;
  }
  if (!info->isList && seg.index) {
    r.error = "ref " + ref + ": " + type + "." + field + " is not a list; leave out the index";
    return r;
  }
  // A single reference is read as element 0 of its targets, so both kinds of field share the
  // bounds check.
  const std::size_t index = seg.index.value_or(0);
  if (index >= targets.size()) {
    r.error = "ref " + ref + ": " + type + "." + field + " has " + std::to_string(targets.size()) +
              " elements; there is no [" + std::to_string(index) + "]";
    return r;
  }
  GameObject* target = targets[index];
  if (!target || target->IsDestroying()) {
    r.error = "ref " + ref + ": refers to nothing (the reference is empty or its object is gone)";
    return r;
  }
  r.object = target;
  return r;
}

ObjectLocator::Result ObjectLocator::FindLabel(const std::string& text, Use use) const {
  Result r;
  r.address = "label '" + text + "'";
  // Visited in drawing order, so the last match is the topmost one.
  engine_.VisitAll([&](GameObject* o) {
    if (!Usable(o)) return;
    if (o->GetComponent<Button>()) {
      // Text inside or over a button resolves to the button, which is what a tap needs.
      if (ShowsBelow(o, text) || CaptionedBy(o, text)) r.object = o;
    } else if (use == Use::Inspect && Shows(o, text) && !o->GetComponentInParent<Button>()) {
      r.object = o;
    }
  });
  if (!r.object) {
    r.error = use == Use::Inspect ? "no active button or text shows '" + text + "'"
                                  : "no active button shows '" + text + "'";
  }
  return r;
}

}  // namespace Platform
