/* The floor for whole-process comparisons: read a movie, inflate its body
   with zlib when it is a "CWS" movie, print the body length. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    FILE* f = fopen(argv[1], "rb");
    if (!f) return 1;
    fseek(f, 0, SEEK_END);
    long size = ftell(f);
    fseek(f, 0, SEEK_SET);
    unsigned char* in = malloc((size_t)size + 1);
    if (!in || fread(in, 1, (size_t)size, f) != (size_t)size) return 1;
    fclose(f);
    if (size < 8) return 1;
    unsigned long length = in[4] | in[5] << 8 | in[6] << 16 | (unsigned long)in[7] << 24;
    if (in[0] != 'C') {
        printf("%lu\n", length);
        return 0;
    }
    unsigned char* out = malloc(length);
    uLongf outLen = length - 8;
    if (!out || uncompress(out, &outLen, in + 8, (uLong)(size - 8)) == Z_DATA_ERROR) return 1;
    printf("%lu\n", (unsigned long)outLen + 8);
    free(out);
    free(in);
    return 0;
}
