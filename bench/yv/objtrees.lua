local Node = {}
Node.__index = Node
local function new(left, right)
    return setmetatable({left = left, right = right}, Node)
end
function Node:check()
    if self.left == false then return 1 end
    return 1 + self.left:check() + self.right:check()
end
local function make(depth)
    if depth == 0 then return new(false, false) end
    return new(make(depth - 1), make(depth - 1))
end
local total = 0
for k = 1, 40 do total = total + make(14):check() end
print(total)
