/* Imports ferlo_test.dll's functions: ferlo_add by name, ferlo_hidden by ordinal (it has no
   name in the DLL's export table). */

int ferlo_add(int a, int b);
int ferlo_hidden(int a);

int main(int argc, char** argv) {
    (void)argv;
    return ferlo_add(argc, 2) + ferlo_hidden(argc);
}
