#pragma once

// The view the editor pane shows for its active tab.
enum class EditorContentKind {
    Empty, // no tab, or a tab whose file is gone
    Cut,
    Audio,
    Image,
    Preview, // a rendered Markdown preview
    Source,
};
