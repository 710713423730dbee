-- wrk script: sends the bodies of a file (one JSON object a line, from zm-server-bench-data) to one
-- path, each wrk thread its own share of them, each request as from its own client address behind
-- a trusted proxy (X-Forwarded-For), so that the server's per-address limit sees many clients.
--   ZM_BODIES   the file            ZM_METHOD   GET or POST (POST)
--   ZM_THREADS  wrk's -t value (each thread takes every ZM_THREADS-th body)
local threads = {}
local next_id = 0

function setup(thread)
  thread:set("id", next_id)
  next_id = next_id + 1
  table.insert(threads, thread)
end

function init(args)
  local file = assert(os.getenv("ZM_BODIES"), "ZM_BODIES names the bodies file")
  local method = os.getenv("ZM_METHOD") or "POST"
  local count = tonumber(os.getenv("ZM_THREADS") or "1")
  requests = {}
  local i = 0
  for line in io.lines(file) do
    if i % count == id then
      local client = string.format("10.%d.%d.%d", math.floor(i / 65536) % 256, math.floor(i / 256) % 256, i % 256)
      requests[#requests + 1] = wrk.format(method, nil,
        {["Content-Type"] = "application/json; charset=UTF-8", ["X-Forwarded-For"] = client}, line)
    end
    i = i + 1
  end
  at = 0
  spent = 0
end

function request()
  at = at + 1
  if at > #requests then
    at = 1
    spent = spent + 1
  end
  return requests[at]
end

function done(summary, latency, requests)
  local spent = 0
  for _, thread in ipairs(threads) do spent = spent + (thread:get("spent") or 0) end
  if spent > 0 then
    io.write(string.format("bodies used up %d times: later ones were sent again\n", spent))
  end
end
