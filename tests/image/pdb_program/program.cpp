// A small program whose PDB the image tests read: global and static functions, a function
// in a namespace, a member function, global and static data. No C runtime is needed: the
// entry point is pdb_entry, and nothing here calls a library. VARIANT changes one constant
// of a static function, so that two builds differ in one function that only the PDB names.

#ifndef VARIANT
#define VARIANT 3
#endif

int g_counter = 1;
static int s_table[4] = {1, 2, 3, 4};

namespace shapes {

struct Circle {
    int radius;
    int __attribute__((noinline)) Area() const { return 3 * radius * radius + g_counter; }
};

int __attribute__((noinline)) Scale(int value) {
    return value * 7 + s_table[value & 3];
}

}  // namespace shapes

static int __attribute__((noinline)) helper(int x) {
    return x * VARIANT + g_counter;
}

int __attribute__((noinline)) work(int a, int b) {
    int sum = 0;
    for (int i = 0; i < a; ++i) sum += helper(i) ^ b;
    return sum + shapes::Scale(a);
}

extern "C" int pdb_entry() {
    shapes::Circle c{g_counter + 2};
    g_counter = work(3, 4);
    return c.Area() + g_counter;
}

extern "C" int main() {
    return pdb_entry();
}
