/* A small DLL for the image model tests: named exports, one exported by ordinal only, a
   data export and a forwarder (see ferlo_test_dll.def). */

int ferlo_add(int a, int b) { return a + b; }
int ferlo_mul(int a, int b) { return a * b; }
int ferlo_hidden(int a) { return a - 1; }
int ferlo_data = 42;
