// What a program of the language calls of halves.src.
namespace gauss {
extern halves(a);
}
