#include "door/run.h"

int main() { DoorMain(); }
