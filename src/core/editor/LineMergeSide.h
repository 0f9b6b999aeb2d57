#pragma once

// Which side of a three-way merge settles a conflict.
enum class LineMergeSide { Ours, Theirs };
