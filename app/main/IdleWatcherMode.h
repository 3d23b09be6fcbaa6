// lumo-brivane --on-idle: the idle watcher. It finds its idle source (see
// IdleSourceChoice.h), waiting up to 60 s for one, then starts copies of the saver as the
// IdleWatcher decides, until SIGTERM, SIGINT or SIGHUP ends it.
#pragma once

struct CommandLine;

// The process exit code: 0 after an end signal once its savers are gone (or while it
// waited for an idle source); 3 with one line on standard error when no idle source
// appeared within the wait; 1 with one line when the source cannot watch or was lost,
// or another watcher runs.
int RunIdleWatcher(const CommandLine& commandLine);
