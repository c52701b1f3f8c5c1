#pragma once
// What drawing one frame cost: uploads of pictures, of rendered texts and of generated shape tiles
// (rounded corners, borders, glows), and draw calls. In steady state (nothing on screen changed)
// every upload count is zero.
namespace Platform {

struct FrameStats {
  int textureUploads = 0;
  int textUploads = 0;
  int shapeUploads = 0;
  int drawCalls = 0;
};

}  // namespace Platform
