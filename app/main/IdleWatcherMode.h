// lumo-brivane --on-idle: the idle watcher. It finds its idle source (GNOME's idle
// monitor on the session bus, else the X server's idle time), then starts copies of the
// saver as the IdleWatcher decides, until SIGTERM, SIGINT or SIGHUP ends it.
#pragma once

struct CommandLine;

// The process exit code: 0 after an end signal once its savers are gone; 1 with one
// line on standard error when no idle source can be watched or another watcher runs.
int RunIdleWatcher(const CommandLine& commandLine);
