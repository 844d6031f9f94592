#include "door/run.h"

int main(int argc, char** argv) { DoorMain(argc, argv); }
