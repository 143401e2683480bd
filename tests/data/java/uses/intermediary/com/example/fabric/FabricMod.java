package com.example.fabric;

import java.util.HashMap;
import java.util.Map;
import net.fabricmc.loader.api.FabricLoader;
import net.minecraft.class_1657;
import net.minecraft.class_2487;
import net.minecraft.class_2561;
import net.minecraft.class_2585;
import net.minecraft.class_2960;
import net.minecraft.class_304;
import org.slf4j.Logger;
import org.slf4j.LoggerFactory;

// A Fabric mod as its jar holds it: the game by intermediary ids, the mod's own names as written.
public class FabricMod {
    public static final Logger LOGGER = LoggerFactory.getLogger("compass_fabric"/*代码,资源*/);
    static final class_304 PING_KEY = new class_304("key.compass_fabric.ping"/*键名*/, 80, "category.compass_fabric"/*键名*/);
    static final class_2960 NEEDLE = class_2960.method_60655("compass_fabric"/*代码,资源*/, "needle"/*资源*/);
    private final Map<String, String> aliases = new HashMap<>();

    public void onInitialize() {
        LOGGER.info("Compass ready"/*日志*/);
        if (FabricLoader.getInstance().isModLoaded("modmenu"/*代码*/))
            LOGGER.info("Mod menu found, {} aliases"/*日志*/, aliases.size());
        aliases.put("n"/*代码*/, NEEDLE.toString());
        class_2960 custom = class_2960.method_12829("compass_fabric:custom_needle"/*资源*/);
        LOGGER.debug("Needle {}"/*日志*/, custom);
    }

    void point(class_1657 player, class_2487 tag, boolean legacy) {
        String target = tag.method_10545("target"/*代码*/) ? tag.method_10558("target") : "spawn"/*界面*/;
        tag.method_10569("pings"/*代码*/, 1);
        class_2561 message = legacy ? new class_2585("Pointing to "/*界面*/ + target) : class_2561.method_43470("Pointing at "/*界面*/ + target);
        player.method_7353(message, true);
        player.method_7353(class_2561.method_43469("message.compass_fabric.distance"/*键名*/, "far away"/*界面*/), false);
        player.method_7353(class_2561.method_30163("Compass spins"/*界面*/), false);
    }

    String expand(String alias) {
        return "n".equals(alias) ? aliases.get(alias) : alias;
    }
}
