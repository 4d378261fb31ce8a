#pragma once
// How quorv's heap is set up at start (heapsetup.cpp says why): called first thing in main,
// and by the in-process benchmarks so that they measure under the same conditions.
void set_up_the_heap();
