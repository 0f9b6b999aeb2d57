# slatebox_alias_name(<out-var> <prefix> <name>)
#
# Every library of ours is also reachable as `Slatebox::<Prefix><Name>` (Name capitalised), so a
# misspelt link is a configure error instead of a silent `-l` flag.
function(slatebox_alias_name out prefix name)
    string(SUBSTRING ${name} 0 1 first)
    string(SUBSTRING ${name} 1 -1 rest)
    string(TOUPPER ${first} first)
    set(${out} Slatebox::${prefix}${first}${rest} PARENT_SCOPE)
endfunction()
