#include "setup/dialogue.h"

int main() { RunSetupDialogue(); }
