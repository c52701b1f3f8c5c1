#pragma once
// What drawing one frame cost: uploads of pictures and of rendered texts, and draw calls.
// In steady state (nothing on screen changed) both upload counts are zero.
namespace Platform {

struct FrameStats {
  int textureUploads = 0;
  int textUploads = 0;
  int drawCalls = 0;
};

}  // namespace Platform
