// Must NOT compile: a test folder's own headers stay its own; the station's
// tests reach tests/support/ and no other test folder.
#include "orbit/recording_search.h"
#include "support/fakes.h"

int main() { return 0; }
