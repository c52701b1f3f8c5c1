// The cold-start floor: a program that does nothing, linked to the same libraries as the app, so
// starting it costs what loading and relocating those libraries costs.
int main() {
  return 0;
}
