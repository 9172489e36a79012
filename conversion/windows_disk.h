#pragma once
// The disk as the conversion plan sees it, through the system's file calls.
#include "conversion/conversion_plan.h"

class windows_disk final : public disk_view {
public:
    bool is_folder(const Text& path) const override;
    bool exists(const Text& path) const override;
    std::vector<folder_entry> list_folder(const Text& folder) const override;
    file_head read_head(const Text& path, int count) const override;
    file_stamp stamp(const Text& path) const override;
};
