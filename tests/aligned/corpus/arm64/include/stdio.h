/* What corpus.c takes from the C library, imported from msvcrt.dll (arm64/msvcrt.def). */
#pragma once
typedef unsigned long long size_t;
int printf(const char* format, ...);
int puts(const char* text);
