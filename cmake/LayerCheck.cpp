// The program of a layer check (see CMakeLists.txt): nothing runs, it only has to link. The
// objects of the layers it is built with must then find every symbol they use in those layers.
int main() { return 0; }
