// Must NOT compile: the status views never reach the HTTP server (only
// qvstatus's main links it).
#include "platform/read_only_http.h"
#include "status/status_service.h"

int main() { return 0; }
