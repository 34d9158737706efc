// Defines the answer that the low floor calls from below.
int highAnswer() { return 42; }
