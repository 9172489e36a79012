#pragma once
// Runs the conversions of a plan from the window's thread, several side by side.
#include <vector>

#include "conversion/conversion_plan.h"
#include "conversion/conversion_view.h"
#include "conversion/tool_deployment.h"

struct run_outcome {
    int converted = 0;
    std::vector<conversion_failure> failures;
    skipped_counts skipped;  // found taken, or done by someone else, when their turn came
    // The window was closed: the running tools were ended and their files removed.
    bool cancelled = false;
};

// One conversion for every processor this process may use, at most four.
int parallel_conversions();

// Runs up to `parallel` conversions side by side. A single file's tool output
// drives the bar and the label; a batch shows its whole progress there, and in
// the window's caption the files finished of all ("Velmora — 3/120"). The
// failures carry their place in the plan.
run_outcome run_conversions(const std::vector<planned_conversion>& conversions, const tool_paths& tools,
                            conversion_view& view, int parallel, bool is_batch);
