/*
 * Declares four C string and memory functions, with size_t from stdio.h.
 */
#pragma once
#include <stdio.h>
size_t strlen(const char* text);
char* strncpy(char* to, const char* from, size_t count);
void* memcpy(void* to, const void* from, size_t count);
void* memset(void* to, int value, size_t count);
