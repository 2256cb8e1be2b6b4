// Any text through the objective-data formula evaluator: it ends with a
// finite number or one named fault, never crashes, and gives the same answer
// twice.
#include "evaluation/objective/formula.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

using evaluation::objective::EvaluateFormula;
using evaluation::objective::FormulaFault;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto r = EvaluateFormula(text);
    if (r.ok != (r.fault == FormulaFault::None))
        abort();
    if (r.ok && !std::isfinite(r.value))
        abort();
    const auto again = EvaluateFormula(text);
    if (again.ok != r.ok || again.fault != r.fault || (r.ok && again.value != r.value))
        abort();
    return 0;
}
