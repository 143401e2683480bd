package com.example.mojang;

import java.lang.reflect.Field;
import java.util.Arrays;
import java.util.HashMap;
import java.util.Map;
import net.minecraft.client.KeyMapping;
import net.minecraft.resources.ResourceLocation;
import net.neoforged.fml.common.Mod;
import net.neoforged.neoforge.common.ModConfigSpec;
import org.slf4j.Logger;
import org.slf4j.LoggerFactory;

// A mod's main class as NeoForge mods write one: its id, a logger, a configuration, key mappings,
// resource ids, a lookup by reflection and a table of settings by name.
@Mod("example_mojang"/*注解*/)
public class ExampleMod {
    private static final Logger LOGGER = LoggerFactory.getLogger("ExampleMojang"/*代码*/);
    static final ModConfigSpec.IntValue SPIN_SPEED;
    static final ModConfigSpec.BooleanValue SHOW_HINTS;
    static final ModConfigSpec CONFIG;

    static {
        ModConfigSpec.Builder builder = new ModConfigSpec.Builder();
        builder.push("client"/*代码*/);
        SPIN_SPEED = builder.comment("How fast the crystal spins, in turns a minute"/*配置*/)
                         .translation("config.example_mojang.spin_speed"/*键名*/)
                         .defineInRange("spinSpeed"/*代码*/, 5, 0, 60);
        SHOW_HINTS = builder.comment("Show a hint above the crystal"/*配置*/, "Hints use the chat colours"/*配置*/)
                         .define("showHints"/*代码*/, true);
        builder.define(Arrays.asList("crystal"/*代码*/, "sparkles"/*代码*/), false);
        builder.pop();
        CONFIG = builder.build();
    }

    final KeyMapping spinKey = new KeyMapping("key.example_mojang.spin"/*键名*/, 82, "key.categories.example_mojang"/*键名*/);
    final Map<String, Integer> limits = new HashMap<>();

    public ExampleMod() {
        LOGGER.info("Crystal mod starting"/*日志*/);
        limits.put("crystals"/*代码*/, 12);
        LOGGER.info("Loaded {} crystal limits"/*日志*/, limits.size());
        ResourceLocation texture = ResourceLocation.fromNamespaceAndPath("example_mojang"/*资源*/, "textures/gui/crystal.png"/*资源*/);
        ResourceLocation sound = ResourceLocation.parse("example_mojang:crystal_hum"/*资源*/);
        LOGGER.debug("Textures {} and {}"/*日志*/, texture, sound);
    }

    int limitOf(String what) {
        Integer limit = limits.get("crystals");
        return limit == null ? 0 : limit;
    }

    static Object secretOf(Object target) throws ReflectiveOperationException {
        Field field = Class.forName("com.example.mojang.hidden.Secrets"/*反射*/).getDeclaredField("secretValue"/*反射*/);
        field.setAccessible(true);
        return field.get(target);
    }

    static int speedOf(String mode) {
        switch (mode) {
        case "slow"/*代码*/:
            return 1;
        case "fast"/*代码*/:
            return 9;
        default:
            throw new IllegalArgumentException("Unknown spin mode"/*异常*/);
        }
    }
}
