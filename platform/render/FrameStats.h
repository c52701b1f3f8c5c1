#pragma once
// What drawing one frame cost: uploads of pictures, of rendered texts and of generated shape tiles
// (rounded corners, borders, glows), and draw calls. In steady state (nothing on screen changed)
// every upload count is zero. Pictures drawn at one size for a few frames get a copy at exactly
// that size (see TextureCache): how many were made this frame, drawn from this frame, and kept
// after it.
namespace Platform {

struct FrameStats {
  int textureUploads = 0;
  int textUploads = 0;
  int shapeUploads = 0;
  int drawCalls = 0;
  int exactCopiesMade = 0;
  int exactCopyDraws = 0;
  int exactCopiesHeld = 0;
  // Objects the walk of the scene looked at: in a long scrolled list, about those in view.
  int objectsWalked = 0;
  // False when the frame would have drawn exactly what the output already held: nothing was sent.
  bool repainted = true;
};

}  // namespace Platform
