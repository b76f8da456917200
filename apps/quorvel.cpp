// Quorvel, the unattended pass scheduler.
int main() { return 1; }
