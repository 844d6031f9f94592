#include "door/modes.h"

int main(int argc, char** argv) {
    DoorMain(argc, argv);
}
