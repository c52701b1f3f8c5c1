#pragma once
// One frame's drawing as a list of SDL calls: the scene drawer's walk writes it, and it is sent to
// the renderer once the walk is over. A frame whose list equals the one sent last, over textures
// that have not changed since, would put the same pixels where they already are: it need not be
// sent at all (a still screen then costs the walk alone).
//
// Each command carries the state it is drawn with (clip, blend mode, colour or texture
// modulation), so a list is whole on its own and sending it depends on nothing the renderer was
// left with. Hazards: commands hold raw SDL_Texture pointers. A texture must outlive the sending
// of every list that draws it (TextureCache holds back what it frees during the walk), and an
// equal pointer in two lists proves nothing by itself (a freed texture's address may be given to
// a new one): the caches' change counts tell that.
#include <SDL.h>

#include <cstdint>
#include <span>
#include <vector>

namespace Platform {

class DrawList {
 public:
  struct Box {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Box&) const = default;
  };
  struct FloatBox {
    float x = 0, y = 0, w = 0, h = 0;
    bool operator==(const FloatBox&) const = default;
  };
  // How a picture is laid over the target: blended or not, and its colour and alpha modulation.
  struct Modes {
    bool blend = true;
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    bool operator==(const Modes&) const = default;
  };
  // The texture's own RGBA32 pixels in memory, when its owner keeps them (a software target
  // draws from them itself): `width` x `height`, rows `pitch` pixels apart.
  struct Pixels {
    const std::uint32_t* data = nullptr;
    int width = 0, height = 0, pitch = 0;
    bool operator==(const Pixels&) const = default;
  };

  // Starts a new list for an output of `width` x `height` pixels, drawing unclipped.
  void Begin(int width, int height);
  // The clip of the commands that follow (none: the whole output).
  void SetClip(const SDL_Rect* clip);

  void Clear(SDL_Color color);
  void Fill(const SDL_Rect& at, bool blend, SDL_Color color);
  void Fill(const SDL_FRect& at, bool blend, SDL_Color color);
  // `source` of `texture` (all of it when null) onto `at`; `pixels` are the texture's own when
  // they are known (empty otherwise).
  void Copy(SDL_Texture* texture, Modes modes, const SDL_Rect* source, const SDL_Rect& at,
            Pixels pixels);
  void Copy(SDL_Texture* texture, Modes modes, const SDL_Rect* source, const SDL_FRect& at,
            Pixels pixels);
  // Triangles of `texture`, coloured by their vertices, the texture set to `modes`.
  void Geometry(SDL_Texture* texture, Modes modes, std::span<const SDL_Vertex> vertices,
                std::span<const int> indices);

  std::size_t Size() const { return commands_.size(); }
  // The same commands, over the same output size, as `other`.
  bool SameAs(const DrawList& other) const;
  // Makes every call of the list on `renderer`, and leaves it unclipped. With `direct`, the
  // surface of four-byte pixels the renderer (SDL's software renderer) draws into, opaque fills
  // are done straight into it, and on an RGBA32 surface the plain blended copies of textures
  // whose pixels are known, with SDL's own arithmetic: the same pixels for less work.
  void Send(SDL_Renderer* renderer, SDL_Surface* direct = nullptr) const;

 private:
  enum class Kind : std::uint8_t { Clear, Fill, FillFloat, Copy, CopyFloat, Geometry };
  struct Command {
    Kind kind = Kind::Clear;
    bool clipped = false;
    bool wholeSource = true;
    Modes modes;  // fills: blend and colour
    Box clip;
    SDL_Texture* texture = nullptr;
    Box source;
    Box at;
    FloatBox atFloat;
    Pixels pixels;
    int firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
    bool operator==(const Command&) const = default;
  };
  Command& Add(Kind kind);
  Command& AddCopy(Kind kind, SDL_Texture* texture, Modes modes, const SDL_Rect* source,
                   Pixels pixels);
  // Draws `c` into `direct` itself if it can (see Send); false when SDL must.
  static bool SendDirect(const Command& c, SDL_Surface* direct);

  int width_ = 0, height_ = 0;
  bool clipped_ = false;
  Box clip_;
  std::vector<Command> commands_;  // cleared, never shrunk: a steady frame allocates nothing
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
};

}  // namespace Platform
