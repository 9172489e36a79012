#pragma once
// Runs a merged batch: each voice is decoded into a PCM file of its own (several
// side by side), the PCMs are joined on disk in the plan's order with a pause
// between messages, and one encoder run makes the MP3 of all of them. The MP3 and
// its CUE sheet take their names only when complete; nothing else stays.
#include <vector>

#include "conversion/conversion_plan.h"
#include "conversion/conversion_view.h"
#include "conversion/tool_deployment.h"

struct merge_outcome {
    merge_result result;
    std::vector<conversion_failure> failures;  // the voices left out, with their places in the plan
    // The window was closed: the running tools were ended and every file of the merge removed.
    bool cancelled = false;
};

// The bar and the label show the whole merge, the window's caption the messages
// done of all ("Velmora — 合并 3/60"). parallel: the decoders that may run at once.
merge_outcome run_merge(const conversion_plan& plan, const tool_paths& tools, conversion_view& view, int parallel);
