// Straight-line runs of scalar code, decoded once and then executed without
// the per-instruction dispatch of the interpreter loop.
//
// A run starts at any instruction and covers the loads, pushes, constant
// loads, int and double operators and stores after it. It follows jumps;
// a conditional jump is a way out of it, and a call or a return ends it. Its
// operands are read where they live (arguments, locals, globals, literals
// and constants); only what stays on the stack is written there. Before a
// run starts, every operand it reads is checked to hold the type it was
// decoded for (and the stack to have room), unless what is known where the
// run came from already says so. When a check fails, the instruction at the
// run's start executes on its own, so every other operand type and every
// error keeps the one-instruction path. A jump into the middle of a run
// finds the instructions there as they were.
//
// Plain calls of language functions and their returns are made by the runs
// themselves, which then go on with the run where they lead; every other
// call goes back to the interpreter loop.
#ifndef YV_RUNTIME_SCALAR_RUNS_INTERNAL_H
#define YV_RUNTIME_SCALAR_RUNS_INTERNAL_H

#include <cstdint>

#include "yvtokens.h"
#include "yvvalue.h"

// What the per-instruction table holds besides a run's number.
constexpr int32_t kScalarRunNone = -1;      // no run starts here
constexpr int32_t kScalarRunUndecoded = -2; // not looked at yet

// The opcode that ScalarRunTable::ops holds where a run may start: past the
// real opcodes, so that the loop meets a run's start in the same dispatch
// as an instruction, without a look at the table for every instruction.
constexpr uint32_t kScalarRunOp = YVOP_TABLE_SIZE;

// The runs of one stretch of p-code, one table entry per instruction.
struct ScalarRunTable {
    const PcodeInstr *code = nullptr;
    int count = 0;
    int32_t *at = nullptr; // count entries: a run number or one of the above
    // The code again, with kScalarRunOp for the opcode wherever at is not
    // kScalarRunNone (a run, or one not looked at yet).
    const PcodeInstr *ops = nullptr;
};

// The table for the code given, emptied first when the code is not the one
// it was made for; null when runs are switched off or memory is short.
ScalarRunTable *YvRunScalarRunsFor(const PcodeInstr *code, int count);
// Decodes the run starting at index i; its number or kScalarRunNone.
int32_t YvRunDecodeScalarRun(ScalarRunTable *table, int i);
// Executes run r, then every run that starts where the last one went on:
// the index to go on at. *stuck is set when the run starting there found an
// operand that is not an int or a double (it changed nothing): the
// instruction at that index then executes on its own.
int YvRunExecuteScalarRuns(ScalarRunTable *table, int32_t r, bool *stuck);
// Forgets every decoded run (the code changed or a new run starts).
void YvRunForgetScalarRuns();
// Counts the decodings forgotten, changing at each YvRunForgetScalarRuns:
// what else is kept about the code (by its address and length, which a new
// program may share with the last) holds only while this stays the same.
// A frame that a call of the runs pushed names the call and this count
// (CallFrame::via, viaEpoch).
#pragma GCC visibility push(hidden)
extern int32_t s_iCodeEpoch;
#pragma GCC visibility pop
inline int32_t YvRunCodeEpoch() { return s_iCodeEpoch; }
// Switches runs on or off (on by default); the loop then runs instruction
// by instruction.
void YvRunUseScalarRuns(bool on);

// For tests: the kinds of operation that runs are decoded into, then the
// forms that are no kinds of their own (an operation that also assigns, a
// relation that also jumps, a double operation with an int operand, an
// element operation through a reference); each one's name and how many
// operations of it were decoded since the process started.
int YvRunScalarRunKinds();
const char *YvRunScalarRunKindName(int kind);
int64_t YvRunScalarRunKindDecoded(int kind);

#endif
