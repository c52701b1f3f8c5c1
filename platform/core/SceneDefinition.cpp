#include "platform/core/SceneDefinition.h"

#include <simdjson.h>

#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/core/DefinitionBuilder.h"
#include "platform/core/DefinitionNode.h"
#include "platform/core/GameObject.h"
#include "platform/core/ScreenLibrary.h"

namespace Platform {

using nlohmann::json;

namespace {

// Parsers are reused: one holds buffers several times the size of the longest text it read (about
// 14 bytes a byte, of which the pages a text touched stay resident), and allocating them afresh
// for every screen costs more than reading a short screen. One is kept (screens are read one at
// a time, on the frame thread), and none that has read a text of over 1 MiB. The pool is never
// destroyed, so that a definition released late in the program's exit still has somewhere to
// return its parser.
class ParserPool {
 public:
  static ParserPool& Shared() {
    static ParserPool* pool = new ParserPool;
    return *pool;
  }
  std::unique_ptr<simdjson::dom::parser> Take() {
    std::lock_guard lock(mutex_);
    if (idle_.empty()) return std::make_unique<simdjson::dom::parser>();
    auto parser = std::move(idle_.back());
    idle_.pop_back();
    return parser;
  }
  void Return(std::unique_ptr<simdjson::dom::parser> parser) {
    if (!parser || parser->capacity() > kKeptCapacity) return;
    std::lock_guard lock(mutex_);
    if (idle_.size() < kKept) idle_.push_back(std::move(parser));
  }

 private:
  static constexpr std::size_t kKept = 1;
  static constexpr std::size_t kKeptCapacity = 1 << 20;
  std::mutex mutex_;
  std::vector<std::unique_ptr<simdjson::dom::parser>> idle_;
};

}  // namespace

struct SceneDefinition::Document {
  std::unique_ptr<simdjson::dom::parser> parser = ParserPool::Shared().Take();
  DocNode objects;
  ~Document() { ParserPool::Shared().Return(std::move(parser)); }
};

SceneDefinition::SceneDefinition() = default;
SceneDefinition::~SceneDefinition() = default;

std::shared_ptr<SceneDefinition> SceneDefinition::Parse(const std::string& text,
                                                        const std::string& fileName,
                                                        std::shared_ptr<ScreenLibrary> library) {
  auto def = std::make_shared<SceneDefinition>();
  def->fileName_ = fileName;
  def->library_ = std::move(library);
  auto document = std::make_unique<Document>();
  simdjson::dom::element top;
  if (document->parser->parse(text).get(top) != simdjson::SUCCESS) {
    // nlohmann-json says what is wrong, or reads what simdjson could not (a number too long
    // for 64 bits, a very deep nesting).
    document.reset();
    try {
      def->root_ = json::parse(text);
    } catch (const json::parse_error& e) {
      throw DefinitionError(fileName + ": not valid JSON: " + e.what());
    }
    def->CheckTop(TreeNode(def->root_));
    return def;
  }
  const DocNode root(top);
  def->CheckTop(root);
  def->fromDocument_ = true;
  def->root_ = json::object();
  if (auto templates = root.Find("templates"))
    def->root_["templates"] = ToJson(templates->Element());
  if (auto objects = root.Find("objects")) {
    document->objects = *objects;
    def->document_ = std::move(document);
  }
  return def;
}

template <class Node>
void SceneDefinition::CheckTop(const Node& root) const {
  if (!root.IsObject()) throw DefinitionError(fileName_ + ": the top must be an object");
  root.ForEachMember([&](std::string_view key, const Node&) {
    if (key != "objects" && key != "templates" && key != "comment") {
      throw DefinitionError(fileName_ + ": unknown top-level member '" + std::string(key) +
                            "' (known: objects, templates)");
    }
  });
  if (auto objects = root.Find("objects"); objects && !objects->IsArray()) {
    throw DefinitionError(fileName_ + ": \"objects\" must be an array");
  }
  if (auto templates = root.Find("templates"); templates && !templates->IsObject()) {
    throw DefinitionError(fileName_ + ": \"templates\" must be an object of named objects");
  }
}

std::shared_ptr<SceneDefinition> SceneDefinition::LoadFile(const std::string& path,
                                                           const std::string& displayName) {
  const std::string directory = path.substr(0, path.rfind('/'));
  // Read into a string reserved at the file's size: no stream buffer, no growing copies.
  std::ifstream in;
  in.rdbuf()->pubsetbuf(nullptr, 0);
  in.open(path, std::ios::binary);
  if (!in) {
    throw DefinitionError(displayName + ": cannot be read (is the screens directory '" + directory +
                          "' right? set --screens)");
  }
  std::string text;
  std::error_code sizeError;
  const auto size = std::filesystem::file_size(path, sizeError);
  // With room for simdjson's padding, the parser reads the text where it is.
  if (!sizeError) text.reserve(std::size_t(size) + simdjson::SIMDJSON_PADDING);
  char chunk[16 * 1024];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    text.append(chunk, std::size_t(in.gcount()));
  }
  auto slash = displayName.rfind('/');
  auto library = std::make_shared<ScreenLibrary>(
      directory, slash == std::string::npos ? std::string(".") : displayName.substr(0, slash));
  return Parse(text, displayName, std::move(library));
}

const nlohmann::json* SceneDefinition::FindTemplate(const std::string& name) const {
  auto t = root_.find("templates");
  if (t == root_.end()) return nullptr;
  auto it = t->find(name);
  return it == t->end() ? nullptr : &*it;
}

void SceneDefinition::BuildRoots(const ComponentRegistry& registry,
                                 std::vector<std::unique_ptr<GameObject>>& out,
                                 const std::string& /*sceneName*/) {
  std::vector<std::unique_ptr<GameObject>> built;
  if (document_) {
    DefinitionBuilder b(*this, registry, library_.get());
    built = b.BuildScene(document_->objects);
  } else if (auto it = root_.find("objects"); it != root_.end()) {
    DefinitionBuilder b(*this, registry, library_.get());
    built = b.BuildScene(*it);
  }
  // Templates are checked now too, so a bad one fails when its scene loads, not when first used.
  if (auto t = root_.find("templates"); t != root_.end()) {
    for (auto it = t->begin(); it != t->end(); ++it) BuildTemplate(registry, *it, it.key());
  }
  // The objects are built: their JSON (most of a long screen's) is not needed again, and goes
  // now, while it is fresh in the cache, rather than with the scene.
  root_.erase("objects");
  document_.reset();
  out.reserve(out.size() + built.size());
  for (auto& r : built) out.push_back(std::move(r));
}

std::unique_ptr<GameObject> SceneDefinition::BuildTemplate(const ComponentRegistry& registry,
                                                           const nlohmann::json& node,
                                                           const std::string& templateName) const {
  DefinitionBuilder b(*this, registry, library_.get());
  return b.BuildTemplate(node, templateName);
}

}  // namespace Platform
