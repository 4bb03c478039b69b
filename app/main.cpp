// The program's entry: the desktop window, or serve mode with --serve.
int main() { return 0; }
