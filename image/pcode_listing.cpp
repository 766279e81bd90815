// Opcode mnemonics and a plain listing of p-code.
#include <cinttypes>
#include <string>

#include "image/code_internal.h"

namespace {

// Turns a stretch of the p-code buffer into readable lines, one per instruction, as a string or on
// a stream. Both forms fetch the buffer through PYvGetPcode, clamp the requested range to it and
// name each opcode through SYvPcodeMnemonic, which scans kMnemonics.
struct Mnemonic {
    int op;
    char text[4];
};

const Mnemonic kMnemonics[] = {
    {YVOP_EXT, "EXT"}, {YVOP_NUM, "NUM"}, {YVOP_POP, "POP"}, {YVOP_NOP, "NOP"}, {YVOP_PAP, "PAP"}, {YVOP_PBP, "PBP"},
    {YVOP_LAP, "LAP"}, {YVOP_LBP, "LBP"}, {YVOP_CAL, "CAL"}, {YVOP_EXC, "EXC"}, {YVOP_JMF, "JMF"}, {YVOP_XGS, "XGS"},
    {YVOP_INT, "INT"}, {YVOP_JMP, "JMP"}, {YVOP_LOD, "LOD"}, {YVOP_CAM, "CAM"}, {YVOP_NEW, "NEW"}, {YVOP_OPR, "OPR"},
    {YVOP_PSH, "PSH"}, {YVOP_RET, "RET"}, {YVOP_STO, "STO"}, {YVOP_JMT, "JMT"}, {YVOP_SMP, "SMP"}, {YVOP_XST, "XST"},
    {YVOP_LIP, "LIP"}, {YVOP_SAP, "SAP"}, {YVOP_SBP, "SBP"}, {YVOP_LIT, "LIT"}, {YVOP_DUP, "DUP"}, {YVOP_ELT, "ELT"},
    {YVOP_FNI, "FNI"}, {YVOP_XGL, "XGL"}, {YVOP_LTI, "LTI"}, {YVOP_LTD, "LTD"}, {YVOP_LMR, "LMR"}, {YVOP_SMN, "SMN"},
    {YVOP_NTP, "NTP"}, {YVOP_ELF, "ELF"}, {YVOP_XRS, "XRS"}, {YVOP_LMP, "LMP"}, {YVOP_XMV, "XMV"}, {YVOP_XLD, "XLD"},
    {YVOP_UND, "UND"}, {YVOP_JST, "JST"},
};
static_assert(sizeof kMnemonics / sizeof kMnemonics[0] == YVOP_COUNT, "one mnemonic per opcode");

} // namespace

extern "C" const char *SYvPcodeMnemonic(int opcode)
{
    for (const Mnemonic &m : kMnemonics)
        if (m.op == opcode)
            return m.text;
    return "???";
}

std::string SPcodeListing(int from, int to)
{
    int count = 0;
    PcodeInstr *code = PYvGetPcode(&count);
    std::string text;
    // The end is exclusive and the range is clamped: from -3 and to 2 give instructions 0 and 1,
    // and a reversed range gives an empty string.
    for (int i = from < 0 ? 0 : from; i < to && i < count; ++i) {
        text += SYvPcodeMnemonic(static_cast<int>(code[i].op));
        text += ' ';
        text += std::to_string(code[i].arg);
        text += '\n';
    }
    return text;
}

extern "C" void YvListPcode(FILE *stream, int from, int to)
{
    int count = 0;
    PcodeInstr *code = PYvGetPcode(&count);
    // Unlike in SPcodeListing, a line starts with the instruction's index, padded to four columns.
    for (int i = from < 0 ? 0 : from; i < to && i < count; ++i)
        std::fprintf(stream, "%4d %s %" PRId32 "\n", i, SYvPcodeMnemonic(static_cast<int>(code[i].op)), code[i].arg);
}
