#pragma once
// Test hooks into the exporter's save, set from the environment so an end-to-end test can
// reach a moment inside a running `quorv export`:
//   QUORV_TEST_SAVE_NAMED=1            take the named temporary file path (no O_TMPFILE)
//   QUORV_TEST_SAVE_FAIL=STAGE:ERRNO[:NTH]  the stage fails with that errno value (a full
//                                      disk, a quota, a read-only file system, on any
//                                      machine), from the NTH file the run writes on (1)
//   QUORV_TEST_SAVE_PAUSE=STAGE:FIFO   at the stage, write "STAGE\n" to the FIFO, then wait
//                                      until the test opens it for writing and closes it
// STAGE is one of create, reserve, write, sync, link, rename (platform/outputfile.h). With
// none of them set, nothing is installed.
void install_save_test_hooks_from_environment();
