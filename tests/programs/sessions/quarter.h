// What a program of the language calls of quarter.src.
namespace gauss {
extern quarter(a);
}
