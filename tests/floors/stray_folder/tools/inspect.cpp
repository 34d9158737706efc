// No floor names this folder, so nothing builds it.
int inspect() { return 0; }
