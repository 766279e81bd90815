/* Declares a counter, a function and a shared variable without defining them. */
class Counter {
    decl m_count;
    Counter(const start);
    Step();
};
Square(x);
/* With extern, several sources can include this without defining it twice. */
extern decl g_scale;
