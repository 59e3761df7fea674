// Options of the C run time's start-up for the host: the arguments are split from the command
// line as they stand. Some builds of the run time expand wildcards in them by default.
extern "C" {
int _dowildcard = 0;
}
