-- The reference programs of bench_script_run in Lua 5.4.
-- Usage: lua5.4 script_run.lua <program> <n>; prints nanoseconds per operation.
local program, n = arg[1], tonumber(arg[2])

local function intLoop()
  local s = 0
  for i = 0, n - 1 do s = s + i end
  return s
end

local function fib(k)
  if k < 2 then return k end
  return fib(k - 1) + fib(k - 2)
end

local Counter = {}
Counter.__index = Counter
function Counter:hit() self.hits = self.hits + 1 end

local function methodLoop()
  local c = setmetatable({hits = 0}, Counter)
  for i = 0, n - 1 do c:hit() end
  return c.hits
end

local function stringBuild()
  local t = ""
  for i = 0, n - 1 do t = t .. "x" end
  return #t
end

-- Three handlers in a chain, each taking the last one's answer.
local chainHandlers = {}
for i = 1, 3 do chainHandlers[i] = function(amount) return amount - 1 end end

local function chain()
  local total = 0
  for _ = 1, n do
    local amount = 10
    for i = 1, #chainHandlers do amount = chainHandlers[i](amount) end
    total = total + amount
  end
  return total
end

-- Ten subscribers, each counting its runs.
local hits = 0
local emitHandlers = {}
for i = 1, 10 do emitHandlers[i] = function() hits = hits + 1 end end

local function emit()
  for _ = 1, n do
    for i = 1, #emitHandlers do emitHandlers[i]() end
  end
  return hits
end

local runs = {
  int_loop = {intLoop, n},
  fib = {function() return fib(24) end, 1},
  method = {methodLoop, n},
  string_build = {stringBuild, n},
  chain = {chain, n},
  emit = {emit, n},
}
local entry = runs[program]
local best = math.huge
for _ = 1, 5 do
  local start = os.clock()
  entry[1]()
  local elapsed = os.clock() - start
  if elapsed < best then best = elapsed end
end
print(string.format("%.3f", best * 1e9 / entry[2]))
