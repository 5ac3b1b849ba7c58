#pragma once
// Identifiers of the resources in ferlo.rc, shared by the resource script and the program.

#define IDI_FERLO 131
