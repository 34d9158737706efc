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


-- One program per construct.
local function whileMod()
  local i, s = 0, 0
  while i < n do s = (s + i % 7 + i // 3) % 1000; i = i + 1 end
  return s
end

local function floatAnd()
  local c = 0
  for i = 0, n - 1 do
    local x = i * 0.5
    if x * 2.0 > 10.0 and x / 3.0 < 100000.0 then c = c + 1 end
  end
  return c
end

local function add1(x) return x + 1 end

local function whileCall()
  local i, s = 0, 0
  while i < n do s = add1(s); i = i + 1 end
  return s
end

local function listIndex()
  local l = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3}
  local s = 0
  for i = 0, n - 1 do s = s + l[i % 10 + 1] end
  return s
end

local function forList()
  local l = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3}
  local s = 0
  for _ = 0, n // 10 - 1 do
    for _, x in ipairs(l) do s = s + x end
  end
  return s
end

local function forMap()
  local m = {a = 1, b = 2, c = 3, d = 4, e = 5}
  local s = 0
  for _ = 0, n // 5 - 1 do
    for key in pairs(m) do s = s + m[key] end
  end
  return s
end

local function logic()
  local c = 0
  for i = 0, n - 1 do
    if not (i % 3 == 0) or i > n then c = c + 1 end
  end
  return c
end

local function negate()
  local s = 0
  for i = 0, n - 1 do s = -s + i end
  return s
end

local function mixed()
  local x, c = 0.0, 0
  for i = 0, n - 1 do
    x = x * 0.5 + i
    if x >= i then c = c + 1 end
  end
  return c
end

local function selfField()
  local c = setmetatable({hits = 0}, Counter)
  for _ = 0, n - 1 do c.hits = c.hits + 1 end
  return c.hits
end

local other = setmetatable({hits = 0}, Counter)

local function otherField()
  local o = other
  for _ = 0, n - 1 do o.hits = o.hits + 1 end
  return o.hits
end

local function otherMethod()
  local o = other
  for _ = 0, n - 1 do o:hit() end
  return 0
end

local function step(x, by)
  by = by or 1
  return x + by
end

local function namedArgs()
  local s = 0
  for _ = 0, n - 1 do s = step(s, 2); s = step(s) end
  return s
end

local host = {shared = 2}

local function hostVar()
  local c = setmetatable({hits = 0}, Counter)
  for _ = 0, n - 1 do c.hits = c.hits + host.shared end
  return c.hits
end

local function stringJoin()
  local word, t = "ab", ""
  for _ = 0, n - 1 do t = word .. "-" .. word end
  return t
end

-- One program per call kind.
local function mix3(a, b, c) return a + b * c end

local function callArgs()
  local s = 0
  for i = 0, n - 1 do s = mix3(s, i, 2) % 1000 end
  return s
end

local Adder = {}
Adder.__index = Adder
function Adder:plus(x, y) return x + y end

local function selfCall()
  local c = setmetatable({}, Adder)
  local s = 0
  for _ = 0, n - 1 do s = c:plus(s, 1) end
  return s
end

local adder = setmetatable({}, Adder)

local function otherCall()
  local o, s = adder, 0
  for i = 0, n - 1 do s = o:plus(s, i) % 1000 end
  return s
end

local abs = math.abs

local function nativeCall()
  local s = 0
  for i = 0, n - 1 do s = s + abs(i - 500) end
  return s
end

-- The mix: programs as a modder writes them.
local function gcd(a, b)
  while b ~= 0 do local t = a % b; a = b; b = t end
  return a
end

local function gcdGrid()
  local s = 0
  for a = 1, n do for b = 1, 100 do s = s + gcd(a, b) end end
  return s
end

local function flight()
  local c = 0
  for shot = 0, n - 1 do
    local x, y, vx, vy = 0.0, 0.0, 3.0 + shot % 7 * 0.5, 10.0 + shot % 5
    while y >= 0.0 do x = x + vx * 0.1; y = y + vy * 0.1; vy = vy - 9.8 * 0.1; vx = vx * 0.99 end
    if x > 6.0 then c = c + 1 end
  end
  return c
end

local function paths(x, y)
  if x == 0 or y == 0 then return 1 end
  return paths(x - 1, y) + paths(x, y - 1)
end

local function terrain()
  local costs = {grass = 1, road = 1, forest = 2, hill = 3, water = 5}
  local row = {"grass", "road", "forest", "grass", "hill", "water", "grass", "forest"}
  local total = 0
  for _ = 0, n - 1 do
    for _, t in ipairs(row) do
      local c = costs[t]
      if c < 3 then total = total + c else total = total + c * 2 end
    end
  end
  return total
end

local Unit = {}
Unit.__index = Unit
function Unit:damageFrom(power)
  local d = power - self.armor
  if d < 1 then d = 1 end
  return d
end
function Unit:alive() return self.hp > 0 end
local unit = setmetatable({hp = 30, armor = 2}, Unit)

local function fight()
  local u, total = unit, 0
  for i = 0, n - 1 do
    local d = u:damageFrom(i % 9)
    total = total + d
    if u:alive() then total = total + u.hp % 3 end
  end
  return total
end

local function dist(ax, ay, bx, by)
  local dx, dy = ax - bx, ay - by
  if dx < 0 then dx = -dx end
  if dy < 0 then dy = -dy end
  return dx + dy
end

local function scoreTile(x, y, tx, ty)
  local d = dist(x, y, tx, ty)
  local s = 100 - d * 3
  if x % 4 == 0 then s = s + 5 end
  return s * 0.5
end

local function planTiles()
  local best = 0.0
  for k = 0, n - 1 do
    for y = 0, 15 do
      for x = 0, 15 do
        local s = scoreTile(x, y, 7, k % 16)
        if s > best then best = s end
      end
    end
  end
  return best
end

local runs = {
  int_loop = {intLoop, n},
  fib = {function() return fib(24) end, 1},
  method = {methodLoop, n},
  string_build = {stringBuild, n},
  chain = {chain, n},
  emit = {emit, n},
  while_mod = {whileMod, n},
  float_and = {floatAnd, n},
  while_call = {whileCall, n},
  list_index = {listIndex, n},
  for_list = {forList, n},
  for_map = {forMap, n},
  logic = {logic, n},
  negate = {negate, n},
  mixed = {mixed, n},
  self_field = {selfField, n},
  other_field = {otherField, n},
  other_method = {otherMethod, n},
  named_args = {namedArgs, 2 * n},
  host_var = {hostVar, n},
  string_join = {stringJoin, n},
  call_args = {callArgs, n},
  self_call = {selfCall, n},
  other_call = {otherCall, n},
  native_call = {nativeCall, n},
  gcd_grid = {gcdGrid, n * 100},
  flight = {flight, n},
  paths = {function() return paths(n, n) end, 1},
  terrain = {terrain, n * 8},
  fight = {fight, n},
  plan_tiles = {planTiles, n * 256},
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
