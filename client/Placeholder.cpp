// Takes no input, touches no state and returns zero.
int CorvelClientPlaceholder() { return 0; }
